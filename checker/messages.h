#pragma once

// Title of every information message the checker shows; the trailing blank is the product's.
inline constexpr const char* kMessageTitle = "Veltrane Platform Check ";
