// Core script of the 2D editor page: builds the editor and publishes the globals that tool
// modules use. The page loads it first; tool-module scripts follow in the page's fixed order.
import { startPage } from "./src/app/page.js";

startPage(window);
