// The lint of the pages' scripts, the Node tests and the browser bench: ESLint's recommended
// rules, and a semicolon after every statement, as the build's stripping of the scripts joins
// their lines.
import js from "@eslint/js";
import globals from "globals";

export default [
    { ignores: ["build*/", "node_modules/", "fuzz/"] },
    js.configs.recommended,
    {
        files: ["src/page/assets/*.js"],
        languageOptions: {
            ecmaVersion: 2020,
            sourceType: "script",
            globals: { ...globals.browser, module: "readonly" },
        },
        rules: { semi: ["error", "always"], "prefer-arrow-callback": "error" },
    },
    {
        files: ["tests/**/*.mjs", "bench/*.mjs"],
        languageOptions: { ecmaVersion: 2022, sourceType: "module", globals: globals.node },
    },
];
