#include "inspection/wmi_com_wrapper.h"

#include <cstdint>
#include <sstream>

#include <boost/make_shared.hpp>

#include "platform/wmi/ansi_code_page.h"
#include "platform/wmi/bstr.h"
#include "platform/wmi/com.h"
#include "platform/wmi/safe_array.h"
#include "platform/wmi/variant.h"

namespace {

constexpr LONG kObjectWaitMilliseconds = 60000;
constexpr wchar_t kNamespace[] = L"ROOT\\CIMV2";
constexpr wchar_t kQueryLanguage[] = L"WQL";

// "0x" and the code's 32-bit pattern in lower-case hexadecimal.
std::string codeText(HRESULT code) {
  std::ostringstream text;
  text << "0x" << std::hex << static_cast<std::uint32_t>(code);
  return text.str();
}

[[noreturn]] void throwWithCode(const std::string& opening, HRESULT code) {
  std::ostringstream message;
  message << opening << codeText(code) << "]";
  throw WmiComWrapperException(message.str());
}

// The elements of a string array in index order, joined with single blanks; empty when the
// array is missing or its data cannot be reached.
std::wstring joinedStrings(SAFEARRAY* array) {
  LONG lowerBound = 0;
  LONG upperBound = -1;
  void* data = nullptr;
  if (!array || FAILED(SafeArrayGetLBound(array, 1, &lowerBound)) ||
      FAILED(SafeArrayGetUBound(array, 1, &upperBound)) ||
      FAILED(SafeArrayAccessData(array, &data))) {
    return std::wstring();
  }
  std::wstring joined;
  auto* strings = static_cast<BSTR*>(data);
  for (LONG index = 0; index <= upperBound - lowerBound; ++index) {
    if (index > 0) joined += L' ';
    if (strings[index]) joined += strings[index];
  }
  SafeArrayUnaccessData(array);
  return joined;
}

}  // namespace

WmiComWrapper::WmiComWrapper() {
  try {
    connect();
  } catch (...) {
    disconnect();
    throw;
  }
}

WmiComWrapper::~WmiComWrapper() { disconnect(); }

void WmiComWrapper::connect() {
  HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(result)) throwWithCode("Failed to init COM Library with error [", result);
  comInitialised_ = true;

  // Security is set once per process; every later wrapper is told it is too late.
  result = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
  if (FAILED(result) && result != RPC_E_TOO_LATE) {
    throwWithCode("Failed Initializing Security to COM [", result);
  }

  void* locator = nullptr;
  result = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                            &locator);
  locator_ = ComPtr<IWbemLocator>(static_cast<IWbemLocator*>(locator));
  if (FAILED(result)) throwWithCode("Failed locating WMI Interface [", result);

  BString namespaceName(kNamespace);
  result = locator_->ConnectServer(namespaceName.get(), nullptr, nullptr, nullptr, 0, nullptr,
                                   nullptr, services_.ReleaseAndGetAddressOf());
  if (FAILED(result)) throwWithCode("Failed connecting to WMI Service [", result);

  result =
      CoSetProxyBlanket(services_.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                        RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
  if (FAILED(result)) {
    throwWithCode("Failed setting security settings on proxy to WMI Service [", result);
  }
}

void WmiComWrapper::disconnect() {
  locator_.Reset();
  services_.Reset();
  enumerator_.Reset();
  if (comInitialised_) {
    CoUninitialize();
    comInitialised_ = false;
  }
}

void WmiComWrapper::executeQuery(const std::string& queryText) {
  lastQuery_ = queryText;
  BString language(kQueryLanguage);
  BString query(wideFromAnsiCodePage(queryText));
  HRESULT result = services_->ExecQuery(language.get(), query.get(),
                                        WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                        nullptr, enumerator_.ReleaseAndGetAddressOf());
  if (FAILED(result)) {
    std::ostringstream message;
    message << "Failed Executing query [" << queryText << "] against WMI Service";
    throw WmiComWrapperException(message.str());
  }
}

void WmiComWrapper::readResults(const std::vector<std::string>& propertyNames,
                                const boost::shared_ptr<ResultList>& results) {
  results->clear();
  HRESULT result = WBEM_S_NO_ERROR;
  do {
    ComPtr<IWbemClassObject> object;
    ULONG returned = 0;
    result = enumerator_ ? enumerator_->Next(kObjectWaitMilliseconds, 1,
                                             object.ReleaseAndGetAddressOf(), &returned)
                         : E_POINTER;
    if (FAILED(result)) {
      std::ostringstream message;
      message << "Failed Enumerating WMI Query Result [" << codeText(result) << "]"
              << " [" << lastQuery_ << "]";
      throw WmiComWrapperException(message.str());
    }
    // The end of the results and a minute without an object both end the loop below.
    if (returned == 0 || result == WBEM_S_FALSE) continue;

    auto instance = boost::make_shared<PropertyMap>();
    for (const std::string& name : propertyNames) {
      try {
        (*instance)[name] = WMIValues{getPropertyText(object.Get(), name), std::string()};
      } catch (const WmiComWrapperException& error) {
        std::ostringstream text;
        text << "WmiComWrapperException caught.  Error is [" << error.what() << "]";
        (*instance)[name] = WMIValues{std::string(), text.str()};
      }
    }
    results->push_back(instance);
  } while (result == WBEM_S_NO_ERROR);
}

std::string WmiComWrapper::getPropertyText(IWbemClassObject* object,
                                           const std::string& propertyName) {
  const std::wstring wideName = wideFromAnsiCodePage(propertyName);

  ScopedVariant value;
  CIMTYPE type = CIM_EMPTY;
  HRESULT result = object->Get(wideName.c_str(), 0, value.get(), &type, nullptr);
  if (FAILED(result)) {
    std::ostringstream message;
    // Windows declares the codes as an enumeration of unsigned patterns.
    if (result == static_cast<HRESULT>(WBEM_E_NOT_FOUND)) {
      message << "WMI Property was NOT FOUND  [";
    } else if (result == static_cast<HRESULT>(WBEM_E_OUT_OF_MEMORY)) {
      message << "OUT OF MEMORY occured getting property  [";
    } else {
      message << "Failed while getting WMI property  [";
    }
    message << propertyName << "] from object returned from the Enumerator. [" << codeText(result)
            << "]";
    throw WmiComWrapperException(message.str());
  }

  std::wstring text;
  if (value->vt != VT_NULL && type == (CIM_STRING | CIM_FLAG_ARRAY)) {
    text = joinedStrings(value->parray);
  } else if (value->vt != VT_NULL) {
    // WMI hands a uint32 over in a signed VT_I4; its text is that of the unsigned value.
    if (value->vt == VT_I4 && type == CIM_UINT32) value.get()->vt = VT_UI4;
    if (FAILED(VariantChangeType(value.get(), value.get(), 0, VT_BSTR))) {
      std::ostringstream message;
      message << "Failed converting variant [" << propertyName << "] property to bstr";
      throw WmiComWrapperException(message.str());
    }
    // Read as a terminated string, the way the runtime's conversion reads it.
    text = value->bstrVal ? value->bstrVal : L"";
  }

  // What the code page cannot hold becomes "?", as Windows' own conversion does it.
  return narrowToAnsiCodePage(text);
}
