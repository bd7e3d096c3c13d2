// The renderer and the fixed parts of the 3D scene: lights, ground, grid and axes.
import * as THREE from "three";
import { RoomEnvironment } from "three/addons/environments/RoomEnvironment.js";

export const BACKGROUND = "#e9eef5";
const SUN_OFFSET = new THREE.Vector3(-15, -20, 30);
const SUN_SHADOW_HALF = 30;

/**
 * Creates the WebGL renderer on `canvas`, or returns null when the browser cannot give WebGL 2.
 * @param {HTMLCanvasElement} canvas
 */
export function createRenderer(canvas) {
  try {
    if (!canvas.getContext("webgl2", { antialias: true, preserveDrawingBuffer: true, alpha: false })) return null;
    const renderer = new THREE.WebGLRenderer({ canvas, antialias: true, preserveDrawingBuffer: true, alpha: false });
    renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 2));
    // Shadows are switched on after the first frame (`enableShadows`): the first frame then needs
    // neither the shadow pass nor the shadowed variants of the shaders.
    renderer.shadowMap.enabled = false;
    renderer.shadowMap.type = THREE.PCFSoftShadowMap;
    // Orbiting does not move shadows: the shadow map is drawn again only when the scene changes.
    renderer.shadowMap.autoUpdate = false;
    renderer.localClippingEnabled = true;
    renderer.outputColorSpace = THREE.SRGBColorSpace;
    renderer.toneMapping = THREE.ACESFilmicToneMapping;
    renderer.toneMappingExposure = 0.85;
    return renderer;
  } catch (err) {
    console.warn(err);
    return null;
  }
}

/** Scene with environment, lights, ground, grid and axes; the model goes under `modelRoot`. */
export function createScene() {
  const scene = new THREE.Scene();
  scene.background = new THREE.Color(BACKGROUND);

  const hemisphere = new THREE.HemisphereLight(0xffffff, 0x8a9bb0, 2.2);
  hemisphere.position.set(0, 0, 1);
  const sun = new THREE.DirectionalLight(0xfff3e0, 3.2);
  sun.position.copy(SUN_OFFSET);
  sun.castShadow = true;
  sun.shadow.mapSize.set(2048, 2048);
  Object.assign(sun.shadow.camera, {
    left: -SUN_SHADOW_HALF,
    right: SUN_SHADOW_HALF,
    top: SUN_SHADOW_HALF,
    bottom: -SUN_SHADOW_HALF,
    near: 0.5,
    far: 180,
  });
  sun.shadow.normalBias = 0.06;
  sun.shadow.bias = -4e-4;
  sun.shadow.camera.updateProjectionMatrix();
  scene.add(hemisphere, sun, sun.target);

  const ground = new THREE.Mesh(new THREE.PlaneGeometry(800, 800), new THREE.MeshLambertMaterial({ color: 0xdfe5ec }));
  ground.position.z = -0.36;
  ground.receiveShadow = true;
  ground.name = "suelo";

  const grid = new THREE.GridHelper(100, 100, 0x8fa3b8, 0xb9c5d2);
  grid.rotation.x = Math.PI / 2; // GridHelper lies in XZ; Z is up here
  grid.position.z = -0.005;
  grid.material.transparent = true;
  grid.material.opacity = 0.65;
  grid.material.depthWrite = false;
  grid.name = "rejilla";

  const axes = new THREE.Group();
  axes.name = "ejes";
  for (const [end, colour] of [
    [[10, 0, 0], 0xd94040],
    [[0, 10, 0], 0x3a9a48],
    [[0, 0, 6], 0x3a6fd9],
  ]) {
    const geometry = new THREE.BufferGeometry().setFromPoints([new THREE.Vector3(), new THREE.Vector3(...end)]);
    axes.add(new THREE.Line(geometry, new THREE.LineBasicMaterial({ color: colour })));
  }

  const modelRoot = new THREE.Group();
  modelRoot.name = "modelo";
  const batchRoot = new THREE.Group();
  batchRoot.name = "lotes";
  const overlayRoot = new THREE.Group();
  overlayRoot.name = "ayudas";
  scene.add(ground, grid, axes, modelRoot, batchRoot, overlayRoot);
  return { scene, sun, ground, grid, axes, modelRoot, batchRoot, overlayRoot };
}

/**
 * Lights the scene with a neutral room as environment map. It costs several frames' worth of
 * rendering, so the page calls it once the first frame is on screen.
 */
export function addEnvironment(renderer, scene) {
  const pmrem = new THREE.PMREMGenerator(renderer);
  const room = new RoomEnvironment();
  scene.environment = pmrem.fromScene(room, 0.04).texture;
  scene.environmentIntensity = 0.65;
  room.dispose?.();
  pmrem.dispose();
}

/**
 * Switches shadows on once the first frame is on screen. Materials already drawn were compiled
 * without shadows, so each is marked for compiling again.
 */
export function enableShadows(renderer, scene) {
  renderer.shadowMap.enabled = true;
  scene.traverse((node) => {
    const material = node.material;
    if (Array.isArray(material)) for (const m of material) m.needsUpdate = true;
    else if (material) material.needsUpdate = true;
  });
}

/**
 * Points the sun and its shadow box at the model (centre and radius in metres). The sun comes
 * from `sun.userData.direction` when the display style set one (a unit vector towards the sun).
 */
export function aimSun(sun, centre, radius) {
  sun.userData.aim = { centre, radius };
  const c = new THREE.Vector3(...(centre || [0, 0, 0]));
  const r = Math.max(radius || SUN_SHADOW_HALF, 1);
  const direction = sun.userData.direction?.clone().normalize() ?? SUN_OFFSET.clone().normalize();
  sun.target.position.copy(c);
  sun.position.copy(c).addScaledVector(direction, Math.max(r * 3, SUN_OFFSET.length()));
  const cam = sun.shadow.camera;
  cam.left = -r;
  cam.right = r;
  cam.top = r;
  cam.bottom = -r;
  cam.near = 0.5;
  cam.far = sun.position.distanceTo(c) + r * 2;
  cam.updateProjectionMatrix();
  sun.target.updateMatrixWorld();
}
