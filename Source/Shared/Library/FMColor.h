#pragma once

namespace FMLibrary {

// A colour of four floats; the default is opaque black, which readers fall back to.
struct FMColor {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 1.0f;
};

}
