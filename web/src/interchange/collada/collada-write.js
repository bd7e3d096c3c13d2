// Collada 1.4.1 for SketchUp: the direct file (colours, transparency, lines) and the package with
// the colour images of textured materials. Vertices are welded per mesh so that SketchUp receives
// connected faces it can push and pull.
import { zipSync } from "fflate";
import { appearanceGroups } from "./appearance-groups.js";

export const MAX_DAE_BYTES = 40 * 1024 * 1024;
export const COLLADA_MESSAGES = Object.freeze({
  emptyDirect: "No hay geometría para llevar a SketchUp.",
  emptyTextured: "No hay geometría para exportar.",
  tooLarge: "El DAE supera 40 MB. Exporta una selección más pequeña.",
  packageTooLarge: "El paquete supera 40 MB. Exporta una selección menor.",
  missingImages: "Faltan imágenes o coordenadas de textura.",
});
export const README_TEXT =
  "Descomprime el ZIP. Importa modelo.dae en SketchUp y conserva la carpeta textures junto al DAE. " +
  "Se exporta la imagen de color y coordenadas UV; no se transfieren normal, rugosidad ni otros canales PBR. " +
  "Las líneas y cotas no se incluyen en este paquete.\n";

const XML_ESCAPES = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&apos;" };
export const xmlText = (value) => String(value ?? "").replace(/[&<>"']/g, (ch) => XML_ESCAPES[ch]);

/** A number rounded to 7 decimals in its shortest form. */
export function daeNumber(value) {
  const r = Math.round(value * 1e7) / 1e7;
  return String(Object.is(r, -0) ? 0 : r);
}
const numbers = (list) => list.map(daeNumber).join(" ");

function channels(hex) {
  return [1, 3, 5].map((i) => daeNumber(parseInt(hex.slice(i, i + 2), 16) / 255));
}

/** Welds the vertices of one mesh whose printed key is equal, in order of first use. */
function weld(mesh, withUv) {
  const keys = new Map();
  const positions = [];
  const uv = [];
  const remap = [];
  const count = mesh.positions.length / 3;
  for (let i = 0; i < count; i++) {
    let key = numbers(mesh.positions.slice(i * 3, i * 3 + 3)).replaceAll(" ", ",");
    if (withUv) key += "|" + numbers(mesh.uv.slice(i * 2, i * 2 + 2)).replaceAll(" ", ",");
    let at = keys.get(key);
    if (at === undefined) {
      at = positions.length / 3;
      keys.set(key, at);
      positions.push(...mesh.positions.slice(i * 3, i * 3 + 3));
      if (withUv) uv.push(...mesh.uv.slice(i * 2, i * 2 + 2));
    }
    remap.push(at);
  }
  return { positions, uv, triangles: mesh.triangles.map((i) => remap[i]) };
}

function asset(tool, date) {
  return (
    "<asset><contributor><authoring_tool>" +
    xmlText(tool) +
    "</authoring_tool></contributor><created>" +
    date +
    "</created><modified>" +
    date +
    '</modified><unit name="meter" meter="1"/><up_axis>Z_UP</up_axis></asset>'
  );
}

function positionSource(id, positions) {
  return (
    `<source id="${id}-pos"><float_array id="${id}-array" count="${positions.length}">${numbers(positions)}</float_array>` +
    `<technique_common><accessor source="#${id}-array" count="${positions.length / 3}" stride="3">` +
    '<param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>' +
    `<vertices id="${id}-verts"><input semantic="POSITION" source="#${id}-pos"/></vertices>`
  );
}

function uvSource(id, uv) {
  return (
    `<source id="${id}-uv"><float_array id="${id}-uv-array" count="${uv.length}">${numbers(uv)}</float_array>` +
    `<technique_common><accessor source="#${id}-uv-array" count="${uv.length / 2}" stride="2">` +
    '<param name="S" type="float"/><param name="T" type="float"/></accessor></technique_common></source>'
  );
}

function lambert(diffuse, opacity, emission) {
  return (
    '<technique sid="common"><lambert>' +
    (emission ? "<emission><color>0 0 0 1</color></emission>" : "") +
    "<diffuse>" +
    diffuse +
    "</diffuse>" +
    `<transparent opaque="A_ONE"><color>1 1 1 ${daeNumber(opacity)}</color></transparent>` +
    "<transparency><float>1</float></transparency></lambert></technique>"
  );
}

function document(parts, name) {
  return (
    '<?xml version="1.0" encoding="utf-8"?>\n' +
    '<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">\n' +
    parts.asset +
    "\n" +
    (parts.images.length ? "<library_images>" + parts.images.join("") + "</library_images>\n" : "") +
    "<library_effects>" +
    parts.effects.join("\n") +
    "</library_effects>\n" +
    "<library_materials>" +
    parts.materials.join("\n") +
    "</library_materials>\n" +
    "<library_geometries>" +
    parts.geometries.join("\n") +
    "</library_geometries>\n" +
    `<library_visual_scenes><visual_scene id="Scene" name="${xmlText(name)}">` +
    parts.nodes.join("\n") +
    "</visual_scene></library_visual_scenes>\n" +
    '<scene><instance_visual_scene url="#Scene"/></scene>\n' +
    "</COLLADA>\n"
  );
}

const utf8Size = (text) => new TextEncoder().encode(text).length;

/** The direct Collada text: base colours, transparency and line sets. */
export function writeDirectCollada(doc, objects, options = {}) {
  const grouping = appearanceGroups(doc, objects, false, options);
  const parts = {
    asset: asset("KORVADELO 0.7", "2026-10-24T00:00:00Z"),
    images: [],
    effects: [],
    materials: [],
    geometries: [],
    nodes: [],
  };
  let counter = 0;
  let any = false;
  grouping.groups.forEach((group, g) => {
    const children = [];
    for (const mesh of group.meshes) {
      const id = "kor" + counter++;
      const welded = weld(mesh, false);
      const diffuse = `<color>${channels(mesh.color).join(" ")} 1</color>`;
      parts.effects.push(
        `<effect id="${id}-fx"><profile_COMMON>${lambert(diffuse, mesh.opacity, true)}</profile_COMMON></effect>`,
      );
      parts.materials.push(
        `<material id="${id}-mat" name="${xmlText(mesh.color)}"><instance_effect url="#${id}-fx"/></material>`,
      );
      parts.geometries.push(
        `<geometry id="${id}-geo" name="${xmlText(group.name)}"><mesh>${positionSource(id, welded.positions)}` +
          `<triangles material="surface" count="${welded.triangles.length / 3}"><input semantic="VERTEX" source="#${id}-verts" offset="0"/>` +
          `<p>${welded.triangles.join(" ")}</p></triangles></mesh></geometry>`,
      );
      children.push(
        `<node id="${id}-node" name="${xmlText(group.name)}"><instance_geometry url="#${id}-geo"><bind_material><technique_common>` +
          `<instance_material symbol="surface" target="#${id}-mat"/></technique_common></bind_material></instance_geometry></node>`,
      );
      any = true;
    }
    if (group.lines.length > 0) {
      const id = "kor" + counter++;
      const positions = group.lines.flat(2);
      const indices = Array.from({ length: group.lines.length * 2 }, (_, i) => i);
      parts.geometries.push(
        `<geometry id="${id}-geo"><mesh>${positionSource(id, positions)}` +
          `<lines count="${group.lines.length}"><input semantic="VERTEX" source="#${id}-verts" offset="0"/>` +
          `<p>${indices.join(" ")}</p></lines></mesh></geometry>`,
      );
      children.push(`<node id="${id}-node" name="${xmlText(group.name)}"><instance_geometry url="#${id}-geo"/></node>`);
      any = true;
    }
    parts.nodes.push(`<node id="group${g}" name="${xmlText(group.name)}" type="NODE">${children.join("")}</node>`);
  });
  if (!any) throw new Error(COLLADA_MESSAGES.emptyDirect);
  const text = document(parts, grouping.name);
  if (utf8Size(text) > MAX_DAE_BYTES) throw new Error(COLLADA_MESSAGES.tooLarge);
  return text;
}

function dataUrlBytes(dataUrl) {
  const base64 = dataUrl.slice(dataUrl.indexOf(",") + 1);
  const binary = atob(base64);
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i);
  return out;
}

/** The textured package: modelo.dae, the colour images under textures/ and a read-me. */
export function writeTexturedCollada(doc, objects, options = {}) {
  const grouping = appearanceGroups(doc, objects, true, options);
  const imageIds = new Map(grouping.images.map((image, i) => [image.path, "image" + i]));
  const parts = {
    asset: asset("KORVADELO", "2026-11-05T00:00:00Z"),
    images: grouping.images.map(
      (image, i) => `<image id="image${i}" name="image${i}"><init_from>${xmlText(image.path)}</init_from></image>`,
    ),
    effects: [],
    materials: [],
    geometries: [],
    nodes: [],
  };
  let counter = 0;
  let any = false;
  grouping.groups.forEach((group, g) => {
    const children = [];
    for (const mesh of group.meshes) {
      const id = "kor" + counter++;
      const textured = mesh.texture !== undefined;
      if (textured && (!imageIds.has(mesh.texture) || mesh.uv.length !== (mesh.positions.length / 3) * 2)) {
        throw new Error(COLLADA_MESSAGES.missingImages);
      }
      const welded = weld(mesh, textured);
      let effect;
      if (textured) {
        const diffuse = `<texture texture="${id}-sampler" texcoord="UVSET0"/>`;
        effect =
          `<newparam sid="${id}-surface"><surface type="2D"><init_from>${imageIds.get(mesh.texture)}</init_from></surface></newparam>` +
          `<newparam sid="${id}-sampler"><sampler2D><source>${id}-surface</source><wrap_s>WRAP</wrap_s><wrap_t>WRAP</wrap_t></sampler2D></newparam>` +
          lambert(diffuse, mesh.opacity, false);
      } else {
        effect = lambert(`<color>${channels(mesh.color).join(" ")} 1</color>`, mesh.opacity, false);
      }
      parts.effects.push(`<effect id="${id}-fx"><profile_COMMON>${effect}</profile_COMMON></effect>`);
      parts.materials.push(
        `<material id="${id}-mat" name="${xmlText(group.name + " " + mesh.color)}"><instance_effect url="#${id}-fx"/></material>`,
      );
      const inputs =
        `<input semantic="VERTEX" source="#${id}-verts" offset="0"/>` +
        (textured ? `<input semantic="TEXCOORD" source="#${id}-uv" offset="1" set="0"/>` : "");
      const p = textured ? welded.triangles.flatMap((i) => [i, i]) : welded.triangles;
      parts.geometries.push(
        `<geometry id="${id}-geo" name="${xmlText(group.name)}"><mesh>${positionSource(id, welded.positions)}` +
          (textured ? uvSource(id, welded.uv) : "") +
          `<triangles material="surface" count="${welded.triangles.length / 3}">${inputs}<p>${p.join(" ")}</p></triangles></mesh></geometry>`,
      );
      const bind = textured ? '<bind_vertex_input semantic="UVSET0" input_semantic="TEXCOORD" input_set="0"/>' : "";
      children.push(
        `<node id="${id}-node" name="${xmlText(group.name)}"><instance_geometry url="#${id}-geo"><bind_material><technique_common>` +
          `<instance_material symbol="surface" target="#${id}-mat">${bind}</instance_material></technique_common></bind_material></instance_geometry></node>`,
      );
      any = true;
    }
    parts.nodes.push(`<node id="group${g}" name="${xmlText(group.name)}" type="NODE">${children.join("")}</node>`);
  });
  if (!any) throw new Error(COLLADA_MESSAGES.emptyTextured);
  const files = {
    "modelo.dae": new TextEncoder().encode(document(parts, grouping.name)),
    "LEEME.txt": new TextEncoder().encode(README_TEXT),
  };
  for (const image of grouping.images) files[image.path] = dataUrlBytes(image.data);
  const zip = zipSync(files, { level: 6 });
  if (zip.length > MAX_DAE_BYTES) throw new Error(COLLADA_MESSAGES.packageTooLarge);
  return zip;
}
