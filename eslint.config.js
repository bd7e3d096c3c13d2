import js from "@eslint/js";
import globals from "globals";

// 2D editor: imports run one way, core ← render/view/snap/ui ← commands ← tools ← app. A folder
// may import from its own layer and the layers below it, never from a layer above.
const CAD_SRC = "web/ulmacad/editor/src";
const cadLayer = (folders, above) => ({
  files: folders.map((folder) => `${CAD_SRC}/${folder}/**/*.js`),
  rules: {
    "no-restricted-imports": [
      "error",
      {
        patterns: [
          {
            regex: `(^|/)(${above.join("|")})/`,
            message: `El editor 2D importa en un solo sentido: ${folders.join(", ")} no importa de ${above.join(", ")}.`,
          },
        ],
      },
    ],
  },
});
const cadLayers = [
  cadLayer(["core"], ["render", "view", "snap", "ui", "select", "modify", "hatch", "commands", "tools", "app"]),
  cadLayer(["render"], ["view", "snap", "ui", "select", "modify", "hatch", "commands", "tools", "app"]),
  cadLayer(["view", "snap", "ui", "select", "modify", "hatch"], ["commands", "tools", "app"]),
  // file readers and writers: pure conversions over the core's records and the renderer's fonts
  cadLayer(["io"], ["view", "snap", "ui", "select", "modify", "hatch", "commands", "tools", "app"]),
  cadLayer(["commands"], ["tools", "app"]),
  cadLayer(["tools"], ["app"]),
];

export default [
  { ignores: ["build/**", "node_modules/**", "**/vendor/**"] },
  js.configs.recommended,
  {
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: "module",
      globals: { ...globals.browser },
    },
    rules: {
      "no-unused-vars": ["error", { argsIgnorePattern: "^_", caughtErrors: "none" }],
      eqeqeq: ["error", "smart"],
      "no-var": "error",
      "prefer-const": "error",
    },
  },
  ...cadLayers,
  // 3D editor: imports run one way, model ← geometry ← shell ← tools, and only the start-up
  // (shell/start.js, which puts the editor together) reaches every layer. Neither editor imports
  // the other; what both need lives in web/common.
  {
    files: ["web/src/model/**"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              group: ["**/geometry/**", "**/shell/**", "**/tools/**", "**/ulmacad/**", "three", "three/**"],
              message: "El modelo del proyecto no depende de la geometría, la escena ni la interfaz.",
            },
          ],
        },
      ],
    },
  },
  {
    files: ["web/src/geometry/**"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              group: ["**/shell/**", "**/tools/**", "**/ulmacad/**"],
              message: "La geometría es pura: no depende de la interfaz del editor.",
            },
          ],
        },
      ],
    },
  },
  {
    files: ["web/src/shell/**"],
    ignores: ["web/src/shell/start.js"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              group: ["**/tools/**", "**/ulmacad/**"],
              message:
                "Las herramientas se enchufan al contexto del editor; la interfaz no las importa (solo start.js).",
            },
          ],
        },
      ],
    },
  },
  {
    files: ["web/src/tools/**"],
    rules: {
      "no-restricted-imports": [
        "error",
        { patterns: [{ group: ["**/ulmacad/**"], message: "El editor 3D no importa el editor 2D." }] },
      ],
    },
  },
  {
    files: ["scripts/**", "tests/**", "bench/**", "eslint.config.js"],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];
