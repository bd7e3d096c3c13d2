// The reference for the start-up benchmark: the least a three.js page does to show a shaded box
// (renderer, lights, one mesh, one frame), bundled into the page the same way as the editor.
import * as THREE from "three";

const canvas = document.createElement("canvas");
canvas.style.cssText = "width:100vw;height:100vh;display:block";
document.body.style.margin = "0";
document.body.append(canvas);
const renderer = new THREE.WebGLRenderer({ canvas, antialias: true, preserveDrawingBuffer: true, alpha: false });
renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 2));
renderer.setSize(window.innerWidth, window.innerHeight, false);
renderer.outputColorSpace = THREE.SRGBColorSpace;
const scene = new THREE.Scene();
scene.background = new THREE.Color("#e9eef5");
scene.add(new THREE.HemisphereLight(0xffffff, 0x8a9bb0, 2.2));
const sun = new THREE.DirectionalLight(0xfff3e0, 3.2);
sun.position.set(-15, -20, 30);
scene.add(sun);
scene.add(new THREE.Mesh(new THREE.BoxGeometry(3, 3, 3), new THREE.MeshStandardMaterial({ color: 0xffffff })));
const camera = new THREE.PerspectiveCamera(45, window.innerWidth / window.innerHeight, 0.1, 1000);
camera.up.set(0, 0, 1);
camera.position.set(12, -14, 10);
camera.lookAt(0, 0, 0);
requestAnimationFrame(() => renderer.render(scene, camera));
