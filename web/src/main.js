// Start-up of the 3D page: a live WebGL 2 view of the working plane.
import * as THREE from "three";

const WEBGL_FAILURE_TITLE = "El visor 3D no pudo iniciar";
const WEBGL_FAILURE_TEXT =
  "Necesitas WebGL 2. Actualiza tu navegador en PC o Android System WebView en el celular, activa la aceleración gráfica y vuelve a abrir KORVADELO.";

function showWebglFailure(host) {
  const card = document.createElement("section");
  card.id = "webgl-failure";
  const title = document.createElement("h2");
  title.textContent = WEBGL_FAILURE_TITLE;
  const text = document.createElement("p");
  text.textContent = WEBGL_FAILURE_TEXT;
  card.append(title, text);
  host.replaceChildren(card);
}

function startViewport(host) {
  const canvas = document.createElement("canvas");
  host.append(canvas);
  let renderer;
  try {
    if (!canvas.getContext("webgl2")) throw new Error("sin WebGL 2");
    renderer = new THREE.WebGLRenderer({ canvas, antialias: true, preserveDrawingBuffer: true, alpha: false });
  } catch {
    showWebglFailure(host);
    return null;
  }
  THREE.Object3D.DEFAULT_UP.set(0, 0, 1);
  const scene = new THREE.Scene();
  scene.background = new THREE.Color("#e9eef5");
  const camera = new THREE.PerspectiveCamera(50, 1, 0.05, 5000);
  camera.up.set(0, 0, 1);
  camera.position.set(12, -14, 10);
  camera.lookAt(0, 0, 0);

  const grid = new THREE.GridHelper(40, 40, 0x8fa3b8, 0xc9d3de);
  grid.rotation.x = Math.PI / 2; // the grid lies in XY: Z is up
  scene.add(grid, new THREE.AxesHelper(2));
  scene.add(new THREE.HemisphereLight(0xffffff, 0x8899aa, 2.2));

  const draw = () => renderer.render(scene, camera);
  const resize = () => {
    const { clientWidth: w, clientHeight: h } = host;
    if (!w || !h) return;
    renderer.setPixelRatio(window.devicePixelRatio || 1);
    renderer.setSize(w, h, false);
    camera.aspect = w / h;
    camera.updateProjectionMatrix();
    draw();
  };
  new ResizeObserver(resize).observe(host);
  resize();
  return renderer;
}

document.getElementById("coordination-launch71").addEventListener("click", () => {
  window.open(window.KORVADELO_ULMACAD_URL71, "korvadelo-ulmacad");
});

startViewport(document.getElementById("viewport"));
