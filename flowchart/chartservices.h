#pragma once
// Start-up of the flowchart editor's side of the model: every procedure made
// from then on gets a procedure peer with a chart model and a chart peer,
// every unit that needs one a unit peer. Removing restores the model's
// defaults (stored chart bytes kept as they are, no unit peer). It also lets
// the peers reach the drawn nodes of the chart controls.
void InstallChartServices();
void RemoveChartServices();
