// Publishes the demonstration drawing of the 2D editor as `ulmaCadDemo`.
import { buildDemoDrawing } from "./src/demo-house.js";

window.ulmaCadDemo = buildDemoDrawing();
