#pragma once

#include "platform/wmi/variant.h"
#include "platform/wmi/wmi_value.h"

// Writes `value` into `variant` (which must hold nothing) in the VARIANT type WMI gives its CIM
// type: VT_NULL for null; uint8 VT_UI1; sint8, sint16 and char16 VT_I2; uint16, sint32 and
// uint32 VT_I4 (a uint32 from 2^31 on as the negative number of the same bits); sint64 and
// uint64 VT_BSTR decimal text; real32 VT_R4; real64 VT_R8; boolean VT_BOOL; string, datetime and
// reference VT_BSTR; arrays VT_ARRAY of those.
void variantFromWmiValue(const WmiValue& value, VARIANT& variant);
