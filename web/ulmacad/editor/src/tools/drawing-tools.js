// The tools of the editor's command session, in the order they join it: the resting tools and
// the drawing tools. Features with tools of their own (selection, modify, hatch, furniture) add
// their definitions here.
import { panTool } from "./basic-tools.js";
import { selectTool } from "./select-tool.js";
import { TRANSFORM_TOOLS } from "./modify-transform.js";
import { EDIT_TOOLS } from "./modify-edit.js";
import { hatchTool } from "./hatch-tool.js";
import { UTILITY_TOOLS } from "./utility-tools.js";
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
  ...TRANSFORM_TOOLS,
  ...EDIT_TOOLS,
  hatchTool,
  ...UTILITY_TOOLS,
  furnitureTool,
]);
