#pragma once
// Steps that every test of the binary gets when it ends, after its fixture has gone: the resets of the libraries'
// globals, so that no test starts from what the one before left, whatever it checked or forgot.
using TAfterEachTest = void (*)();
// Registers Step for the rest of the run; it returns True so that a static of a test file can call it.
bool RunAfterEachTest(TAfterEachTest Step);
