// The wasm tests under node see the environment ctest sets (SP_DATA_DIR and the like).
Module['preRun'] = (Module['preRun'] || []).concat([() => Object.assign(ENV, process.env)]);
