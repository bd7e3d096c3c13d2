// The element catalog's commands and tools: solid operations, BIM envelope generators and
// structural elements, the component library, parametric studies, offsets, sweeps and divisions.
import { installSolids } from "../solids/solids-tool.js";
import { createPlacing } from "../library/placing.js";
import { installBimGenerators } from "./bim-generators.js";
import { installLibrary } from "../library/library-panel.js";
import { installComponents } from "../library/components.js";
import { installStudyTools } from "./study-tools.js";
import { installBimData } from "./bim-data.js";

export function installCatalog(editor) {
  const placing = createPlacing(editor);
  installSolids(editor);
  installBimGenerators(editor, placing);
  installLibrary(editor, placing);
  installComponents(editor);
  installStudyTools(editor, placing);
  installBimData(editor);
  return { placing };
}
