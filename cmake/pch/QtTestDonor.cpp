// Compiles the precompiled header that the Qt test programs share; nothing links it.
