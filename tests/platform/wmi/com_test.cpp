#include "platform/wmi/com.h"

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/wmi/com_ptr.h"
#include "platform/wmi/snapshot/scoped_snapshot.h"
#include "platform/wmi/wbem_interfaces.h"

namespace {

// Runs `body` on a thread of its own, so that it starts without COM.
template <class Body>
void onFreshThread(Body body) {
  std::thread thread(body);
  thread.join();
}

constexpr char kMachine[] = R"(
  <machine>
    <class name="Win32_SoundDevice">
      <property name="Name" type="string"/>
      <property name="StatusInfo" type="uint16"/>
      <instance><value name="Name">One</value><value name="StatusInfo">3</value></instance>
      <instance><value name="Name">Two</value></instance>
      <instance>
        <value name="Name">Three</value>
        <fail name="StatusInfo" code="0x80041006"/>
      </instance>
    </class>
    <class name="Win32_PnPEntity">
      <property name="Name" type="string"/>
      <instance/><instance/><instance/>
      <fault step="enumeration" after="2" code="0x80041015"/>
    </class>
    <class name="Win32_DesktopMonitor">
      <property name="Name" type="string"/>
      <instance/><instance/>
      <fault step="enumeration" after="1" delay-ms="61000"/>
    </class>
  </machine>)";

TEST(ComTest, CountsInitialisationsPerThread) {
  onFreshThread([] {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    onFreshThread([] { EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK); });
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
  });
}

// The only test of this program that sets security, so the first call is the process's first.
TEST(ComTest, SecurityIsSetOncePerProcess) {
  onFreshThread([] {
    EXPECT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                   RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr),
              CO_E_NOTINITIALIZED);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    EXPECT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                   RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr),
              S_OK);
    CoUninitialize();
  });
  onFreshThread([] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    EXPECT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                   RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr),
              RPC_E_TOO_LATE);
    CoUninitialize();
  });
}

TEST(ComTest, CreatesOnlyTheLocatorAndOnlyWithAProvider) {
  onFreshThread([] {
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                               &object),
              CO_E_NOTINITIALIZED);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    {
      ScopedWmiProvider none(nullptr);
      EXPECT_EQ(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                 &object),
                REGDB_E_CLASSNOTREG);
    }
    ScopedSnapshot machine(SnapshotProvider::fromXml(kMachine));
    EXPECT_EQ(CoCreateInstance(IID_IWbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                               &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, CLSID_WbemLocator,
                               &object),
              E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                               &object),
              S_OK);
    ComPtr<IWbemLocator> locator(static_cast<IWbemLocator*>(object));
    EXPECT_EQ(
        CoSetProxyBlanket(nullptr, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                          RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE),
        E_INVALIDARG);
    locator.Reset();
    CoUninitialize();
  });
}

class WbemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    void* object = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                               &object),
              S_OK);
    locator_ = ComPtr<IWbemLocator>(static_cast<IWbemLocator*>(object));
    BString name(L"root\\cimv2");
    ASSERT_EQ(locator_->ConnectServer(name.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                      services_.ReleaseAndGetAddressOf()),
              S_OK);
  }
  void TearDown() override {
    services_.Reset();
    locator_.Reset();
    CoUninitialize();
  }

  HRESULT query(const wchar_t* text, ComPtr<IEnumWbemClassObject>& enumerator,
                const wchar_t* language = L"WQL") {
    BString wql(language);
    BString query(text);
    return services_->ExecQuery(wql.get(), query.get(),
                                WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                enumerator.ReleaseAndGetAddressOf());
  }

  ScopedSnapshot machine_{SnapshotProvider::fromXml(kMachine)};
  ComPtr<IWbemLocator> locator_;
  ComPtr<IWbemServices> services_;
};

TEST_F(WbemTest, ConnectsOnlyToTheCimv2Namespace) {
  BString other(L"ROOT\\WMI");
  ComPtr<IWbemServices> services;
  EXPECT_EQ(locator_->ConnectServer(other.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                    services.ReleaseAndGetAddressOf()),
            WBEM_E_INVALID_NAMESPACE);
  EXPECT_FALSE(services);
}

TEST_F(WbemTest, RefusesQueriesInAnotherLanguage) {
  ComPtr<IEnumWbemClassObject> enumerator;
  EXPECT_EQ(query(L"Select Name From Win32_SoundDevice", enumerator, L"SQL"),
            WBEM_E_INVALID_QUERY_TYPE);
  EXPECT_EQ(query(L"Select Name From Win32_Sound", enumerator), WBEM_E_INVALID_CLASS);
}

TEST_F(WbemTest, EnumeratesObjectsThenReportsTheEnd) {
  ComPtr<IEnumWbemClassObject> enumerator;
  ASSERT_EQ(query(L"Select Name,StatusInfo From Win32_SoundDevice", enumerator), S_OK);
  IWbemClassObject* objects[5] = {};
  ULONG returned = 0;
  EXPECT_EQ(enumerator->Next(60000, 2, objects, &returned), WBEM_S_NO_ERROR);
  EXPECT_EQ(returned, 2u);
  EXPECT_EQ(enumerator->Next(60000, 2, objects + 2, &returned), WBEM_S_FALSE);
  EXPECT_EQ(returned, 1u);
  EXPECT_EQ(enumerator->Next(60000, 1, objects + 3, &returned), WBEM_S_FALSE);
  EXPECT_EQ(returned, 0u);

  VARIANT value;
  CIMTYPE type = CIM_ILLEGAL;
  VariantInit(&value);
  ASSERT_EQ(objects[0]->Get(L"statusinfo", 0, &value, &type, nullptr), S_OK);
  EXPECT_EQ(type, CIM_UINT16);
  EXPECT_EQ(value.vt, VT_I4);
  EXPECT_EQ(value.lVal, 3);
  ASSERT_EQ(objects[1]->Get(L"StatusInfo", 0, &value, &type, nullptr), S_OK);
  EXPECT_EQ(value.vt, VT_NULL);
  EXPECT_EQ(objects[2]->Get(L"StatusInfo", 0, &value, &type, nullptr), WBEM_E_OUT_OF_MEMORY);
  ASSERT_EQ(objects[2]->Get(L"Name", 0, &value, &type, nullptr), S_OK);
  EXPECT_EQ(std::wstring(value.bstrVal), L"Three");
  VariantClear(&value);
  EXPECT_EQ(objects[2]->Get(L"Caption", 0, &value, &type, nullptr), WBEM_E_NOT_FOUND);
  for (int index = 0; index < 3; ++index) objects[index]->Release();
}

TEST_F(WbemTest, ObjectsHoldOnlyTheSelectedProperties) {
  ComPtr<IEnumWbemClassObject> enumerator;
  ASSERT_EQ(query(L"Select Name From Win32_SoundDevice", enumerator), S_OK);
  ComPtr<IWbemClassObject> object;
  ULONG returned = 0;
  ASSERT_EQ(enumerator->Next(WBEM_INFINITE, 1, object.ReleaseAndGetAddressOf(), &returned), S_OK);
  VARIANT value;
  VariantInit(&value);
  EXPECT_EQ(object->Get(L"StatusInfo", 0, &value, nullptr, nullptr), WBEM_E_NOT_FOUND);
  EXPECT_EQ(enumerator->Next(-2, 1, object.ReleaseAndGetAddressOf(), &returned),
            WBEM_E_INVALID_PARAMETER);
}

TEST_F(WbemTest, SimulatesAnEnumerationFailureAfterSomeObjects) {
  ComPtr<IEnumWbemClassObject> enumerator;
  ASSERT_EQ(query(L"Select Name From Win32_PnPEntity", enumerator), S_OK);
  ComPtr<IWbemClassObject> object;
  ULONG returned = 0;
  EXPECT_EQ(enumerator->Next(0, 1, object.ReleaseAndGetAddressOf(), &returned), S_OK);
  EXPECT_EQ(enumerator->Next(0, 1, object.ReleaseAndGetAddressOf(), &returned), S_OK);
  EXPECT_EQ(enumerator->Next(0, 1, object.ReleaseAndGetAddressOf(), &returned),
            WBEM_E_TRANSPORT_FAILURE);
  EXPECT_EQ(returned, 0u);
  EXPECT_EQ(enumerator->Next(0, 1, object.ReleaseAndGetAddressOf(), &returned),
            WBEM_E_TRANSPORT_FAILURE);
}

TEST_F(WbemTest, SimulatesASlowObjectWithoutWaiting) {
  ComPtr<IEnumWbemClassObject> enumerator;
  ASSERT_EQ(query(L"Select Name From Win32_DesktopMonitor", enumerator), S_OK);
  ComPtr<IWbemClassObject> object;
  ULONG returned = 0;
  EXPECT_EQ(enumerator->Next(60000, 1, object.ReleaseAndGetAddressOf(), &returned), S_OK);
  EXPECT_EQ(enumerator->Next(60000, 1, object.ReleaseAndGetAddressOf(), &returned),
            WBEM_S_TIMEDOUT);
  EXPECT_EQ(returned, 0u);
  EXPECT_FALSE(object);
  // 1 s of the 61 s delay remains.
  EXPECT_EQ(enumerator->Next(1000, 1, object.ReleaseAndGetAddressOf(), &returned), S_OK);
  EXPECT_EQ(returned, 1u);
  EXPECT_EQ(enumerator->Next(1000, 1, object.ReleaseAndGetAddressOf(), &returned), WBEM_S_FALSE);

  ASSERT_EQ(query(L"Select Name From Win32_DesktopMonitor", enumerator), S_OK);
  IWbemClassObject* objects[2] = {};
  EXPECT_EQ(enumerator->Next(WBEM_INFINITE, 2, objects, &returned), S_OK);
  EXPECT_EQ(returned, 2u);
  for (IWbemClassObject* delivered : objects) delivered->Release();
}

}  // namespace
