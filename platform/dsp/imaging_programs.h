// The imaging library's three programs (the JPEG decoder, the image-processing program and its
// conversion and rotation variant), registered under the names their images carry.

#pragma once

namespace dsp {
void register_imaging_programs();
}  // namespace dsp
