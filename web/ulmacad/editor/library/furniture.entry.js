// Publishes the furniture symbol library of the 2D editor as `ulmaCadFurnitureCatalog`.
import { FURNITURE_CATALOG } from "./src/furniture-catalog.js";

window.ulmaCadFurnitureCatalog = FURNITURE_CATALOG;
