#include "platform/wmi/variant.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/wmi/safe_array.h"
#include "platform/wmi/value_variant.h"
#include "tests/support/comma_decimal_locale.h"

namespace {

// The text VariantChangeType gives, or nullopt when it refuses.
std::optional<std::wstring> converted(VARIANT& value, HRESULT* code = nullptr) {
  HRESULT result = VariantChangeType(&value, &value, 0, VT_BSTR);
  if (code) *code = result;
  if (FAILED(result)) return std::nullopt;
  EXPECT_EQ(value.vt, VT_BSTR);
  return std::wstring(value.bstrVal, SysStringLen(value.bstrVal));
}

TEST(VariantChangeTypeTest, GivesTheTextsOfWindows) {
  struct Case {
    const char* name;
    VARIANT value;
    const wchar_t* expected;
  };
  auto variant = [](VARTYPE type, auto assign) {
    VARIANT value;
    VariantInit(&value);
    value.vt = type;
    assign(value);
    return value;
  };
  const Case cases[] = {
      {"empty", variant(VT_EMPTY, [](VARIANT&) {}), L""},
      {"byte", variant(VT_UI1, [](VARIANT& v) { v.bVal = 255; }), L"255"},
      {"short", variant(VT_I2, [](VARIANT& v) { v.iVal = -32768; }), L"-32768"},
      {"long", variant(VT_I4, [](VARIANT& v) { v.lVal = -2147483647 - 1; }), L"-2147483648"},
      {"unsigned long", variant(VT_UI4, [](VARIANT& v) { v.ulVal = 4293918720u; }), L"4293918720"},
      {"long long", variant(VT_I8, [](VARIANT& v) { v.llVal = -9223372036854775807LL; }),
       L"-9223372036854775807"},
      {"unsigned long long",
       variant(VT_UI8, [](VARIANT& v) { v.ullVal = 18446744073709551615ULL; }),
       L"18446744073709551615"},
      {"true is minus one", variant(VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_TRUE; }), L"-1"},
      {"false is zero", variant(VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_FALSE; }), L"0"},
      {"float", variant(VT_R4, [](VARIANT& v) { v.fltVal = 1.5f; }), L"1.5"},
      {"double", variant(VT_R8, [](VARIANT& v) { v.dblVal = 0.1; }), L"0.1"},
      {"large double", variant(VT_R8, [](VARIANT& v) { v.dblVal = 1e20; }), L"1E+20"},
      {"string", variant(VT_BSTR, [](VARIANT& v) { v.bstrVal = SysAllocString(L"caf\u00e9"); }),
       L"caf\u00e9"},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(converted(c.value), std::wstring(c.expected));
    VariantClear(&c.value);
  }
}

TEST(VariantChangeTypeTest, RealsKeepTheFullStopInAnyLocale) {
  const CommaDecimalLocale german;
  ASSERT_TRUE(german.active());
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_R8;
  value.dblVal = 2.25;
  EXPECT_EQ(converted(value), std::wstring(L"2.25"));
  VariantClear(&value);
}

TEST(VariantChangeTypeTest, RefusesNullAndArrays) {
  VARIANT null;
  VariantInit(&null);
  null.vt = VT_NULL;
  HRESULT code = S_OK;
  EXPECT_FALSE(converted(null, &code));
  EXPECT_EQ(code, DISP_E_TYPEMISMATCH);

  for (VARTYPE element : {VT_BSTR, VT_I4}) {
    SCOPED_TRACE(element);
    VARIANT array;
    VariantInit(&array);
    array.vt = VT_ARRAY | element;
    array.parray = SafeArrayCreateVector(element, 0, 2);
    EXPECT_FALSE(converted(array, &code));
    EXPECT_EQ(code, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantClear(&array), S_OK);
  }
}

TEST(VariantChangeTypeTest, OnlyTheConversionToTextWithoutFlags) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = 1;
  EXPECT_EQ(VariantChangeType(&value, &value, 2, VT_BSTR), E_INVALIDARG);
  EXPECT_EQ(VariantChangeType(&value, &value, 0, VT_I8), E_INVALIDARG);
}

TEST(ValueVariantTest, CarriesEachCimTypeAsWmiHandsItOver) {
  struct Case {
    const char* name;
    WmiValue value;
    VARTYPE type;
    const wchar_t* text;
  };
  const Case cases[] = {
      {"uint8", WmiValue::integer(CIM_UINT8, 200), VT_UI1, L"200"},
      {"sint16", WmiValue::integer(CIM_SINT16, -5), VT_I2, L"-5"},
      {"uint16", WmiValue::integer(CIM_UINT16, 65535), VT_I4, L"65535"},
      {"sint32", WmiValue::integer(CIM_SINT32, -7), VT_I4, L"-7"},
      {"uint32 above 2^31 in the bits of a sint32", WmiValue::integer(CIM_UINT32, 4293918720),
       VT_I4, L"-1048576"},
      {"sint64 as text", WmiValue::integer(CIM_SINT64, -9000000000), VT_BSTR, L"-9000000000"},
      {"uint64 as text", WmiValue::uint64(9223372036854775807ULL), VT_BSTR, L"9223372036854775807"},
      {"real64", WmiValue::real(CIM_REAL64, 2.25), VT_R8, L"2.25"},
      {"boolean", WmiValue::boolean(true), VT_BOOL, L"-1"},
      {"datetime", WmiValue::datetime(L"20230512000000.000000+000"), VT_BSTR,
       L"20230512000000.000000+000"},
      {"reference", WmiValue::reference(L"\\\\PC\\root\\cimv2:Win32_LogicalDisk.DeviceID=\"C:\""),
       VT_BSTR, L"\\\\PC\\root\\cimv2:Win32_LogicalDisk.DeviceID=\"C:\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VARIANT variant;
    VariantInit(&variant);
    variantFromWmiValue(c.value, variant);
    EXPECT_EQ(variant.vt, c.type);
    EXPECT_EQ(converted(variant), std::wstring(c.text));
    VariantClear(&variant);
  }
}

TEST(ValueVariantTest, NullAndArrays) {
  VARIANT variant;
  VariantInit(&variant);
  variantFromWmiValue(WmiValue::null(CIM_STRING | CIM_FLAG_ARRAY), variant);
  EXPECT_EQ(variant.vt, VT_NULL);

  variantFromWmiValue(WmiValue::stringArray({L"a", L"b"}), variant);
  ASSERT_EQ(variant.vt, VT_ARRAY | VT_BSTR);
  LONG lower = -1, upper = -1;
  ASSERT_EQ(SafeArrayGetLBound(variant.parray, 1, &lower), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(variant.parray, 1, &upper), S_OK);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 1);
  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(variant.parray, &data), S_OK);
  EXPECT_EQ(std::wstring(static_cast<BSTR*>(data)[1]), L"b");
  EXPECT_EQ(VariantClear(&variant), DISP_E_ARRAYISLOCKED);
  ASSERT_EQ(SafeArrayUnaccessData(variant.parray), S_OK);
  EXPECT_EQ(VariantClear(&variant), S_OK);
  EXPECT_EQ(variant.vt, VT_EMPTY);
}

TEST(WmiValueTest, RefusesPayloadsThatDoNotFitTheType) {
  EXPECT_THROW(WmiValue::integer(CIM_UINT8, 256), std::invalid_argument);
  EXPECT_THROW(WmiValue::integer(CIM_UINT32, -1), std::invalid_argument);
  EXPECT_THROW(WmiValue::integer(CIM_STRING, 1), std::invalid_argument);
  EXPECT_THROW(WmiValue::real(CIM_SINT32, 1.0), std::invalid_argument);
  EXPECT_THROW(WmiValue::of(CIM_BOOLEAN, std::wstring(L"true")), std::invalid_argument);
  EXPECT_THROW(WmiValue::array(CIM_UINT16, {std::int64_t{70000}}), std::invalid_argument);
  EXPECT_THROW(WmiValue::null(0x7777), std::invalid_argument);
  EXPECT_NO_THROW(WmiValue::array(CIM_UINT16, {std::int64_t{3}, std::int64_t{8}}));
}

}  // namespace
