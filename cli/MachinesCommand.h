// tembrel machines: the simulated handhelds.
#pragma once

/// Prints the machines a table, or with `json` a JSON array (docs/json.md).
void listMachines(bool json);
