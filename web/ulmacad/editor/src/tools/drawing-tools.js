// The tools of the editor's command session, in the order they join it: the resting tools and
// the drawing tools. Features with tools of their own (selection, modify, hatch, furniture) add
// their definitions here.
import { panTool, selectTool } from "./basic-tools.js";
import { furnitureTool } from "./furniture-tool.js";
import { arcTool, textTool } from "./arc-text.js";
import { polylineTool } from "./polyline.js";
import {
  circleTool,
  dimensionTools,
  ellipseTool,
  leaderTool,
  lineTool,
  measureTool,
  polygonTool,
  rectTool,
} from "./two-point.js";

export const EDITOR_TOOLS = Object.freeze([
  selectTool,
  panTool,
  lineTool,
  polylineTool,
  rectTool,
  circleTool,
  arcTool,
  ellipseTool,
  polygonTool,
  measureTool,
  textTool,
  leaderTool,
  ...dimensionTools,
  furnitureTool,
]);
