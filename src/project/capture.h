#pragma once
// Drawing a stroke with the pointer: begin, add samples, end. The pointer
// handlers call only these, with canvas coordinates and the device pressure.
namespace tarn {

// The pressure curve: device pressure 0..1 to sample pressure.
double pressureCurve(double v);
// Starts a stroke of the current tool at canvas point (x, y). Nothing starts
// (false) when the current layer is not one of the page's layers.
bool beginStroke(double x, double y, double v);
// One pointer move while a stroke is drawn.
void addSample(double x, double y, double v);
// The release.
void endStroke();

}  // namespace tarn
