#pragma once
// Each subsystem adds its script commands and dump fields in its own file.
class ScriptRunner;

void registerCoreCommands(ScriptRunner& runner);
void registerSimCommands(ScriptRunner& runner);
void registerShellCommands(ScriptRunner& runner);
void registerOnlineCommands(ScriptRunner& runner);
void registerWindowCommands(ScriptRunner& runner);
void registerComfortCommands(ScriptRunner& runner);
