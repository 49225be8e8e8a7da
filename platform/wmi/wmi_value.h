#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/wmi/cim_type.h"

// One property value as a provider hands it over: its CIM type and, unless it is null, its
// payload. Integer types up to 32 bits, sint64 and char16 carry std::int64_t, uint64 carries
// std::uint64_t, reals double, booleans bool; strings, datetimes (CIM datetime text such as
// "20190823000000.000000+000") and references (object paths) carry std::wstring.
// The factories refuse a payload that does not fit the type with std::invalid_argument.
class WmiValue {
 public:
  using Scalar = std::variant<std::int64_t, std::uint64_t, double, bool, std::wstring>;

  // A scalar of any scalar type.
  static WmiValue of(CIMTYPE type, Scalar scalar);
  // The property exists but has no value; `type` may be an array type.
  static WmiValue null(CIMTYPE type);
  static WmiValue string(std::wstring text);
  static WmiValue datetime(std::wstring cimDatetime);
  static WmiValue reference(std::wstring objectPath);
  static WmiValue boolean(bool value);
  static WmiValue uint64(std::uint64_t value);
  // For sint8 ... uint32, sint64 and char16; the value must lie in the type's range.
  static WmiValue integer(CIMTYPE type, std::int64_t value);
  // For real32 and real64.
  static WmiValue real(CIMTYPE type, double value);
  static WmiValue stringArray(std::vector<std::wstring> elements);
  // An array of `elementType` (without CIM_FLAG_ARRAY); each element must fit that type.
  static WmiValue array(CIMTYPE elementType, std::vector<Scalar> elements);

  // The CIM type, with CIM_FLAG_ARRAY for arrays.
  CIMTYPE type() const { return type_; }
  bool isNull() const { return std::holds_alternative<std::monostate>(payload_); }
  bool isArray() const { return isCimArray(type_); }
  // The payload of a non-null scalar value.
  const Scalar& scalar() const { return std::get<Scalar>(payload_); }
  // The elements of a non-null array value.
  const std::vector<Scalar>& elements() const { return std::get<std::vector<Scalar>>(payload_); }

  bool operator==(const WmiValue&) const = default;

 private:
  WmiValue(CIMTYPE type, std::variant<std::monostate, Scalar, std::vector<Scalar>> payload);

  CIMTYPE type_;
  std::variant<std::monostate, Scalar, std::vector<Scalar>> payload_;
};

// True when `scalar` is the payload kind and in the range of the scalar CIM type `type`.
bool fitsCimType(CIMTYPE type, const WmiValue::Scalar& scalar);
