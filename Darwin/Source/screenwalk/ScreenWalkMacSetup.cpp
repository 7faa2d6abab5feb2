/*
 * Builds an application object over a given bundle path, registers it as the current instance, and
 * answers the walk's questions by passing them on to it. UseLcid has to succeed before resources,
 * strings or bindings are asked for, because it selects the language and fills the bindings.
 */
#include "Darwin/Source/screenwalk/ScreenWalkMacSetup.h"

#include "app/BundleLocator.h"
#include "setup/EngineSteps.h"

ScreenWalkMacSetup::ScreenWalkMacSetup(const Ryx::String& executablePath)
    : m_setup(std::make_unique<MacSetup>(std::make_shared<EngineSteps>(), nullptr)) {
  m_setup->SetBundleLocator(std::make_unique<FixedBundleLocator>(executablePath));
  m_instance = std::make_unique<ApplicationBase::ScopedInstance>(m_setup.get());
}

ScreenWalkMacSetup::~ScreenWalkMacSetup() {
  // The scoped instance was made from a plain pointer to the setup object, so it goes first.
  m_instance.reset();
  m_setup.reset();
}

bool ScreenWalkMacSetup::UseLcid(int lcid) {
  const Ryx::Locale requested = Ryx::Locale::FromLcid(static_cast<unsigned long>(lcid));
  const Ryx::Locale chosen = m_setup->ChooseUsableLocale(requested);
  // Set before the check, which reads GetLcid from the result; a false answer therefore leaves the
  // chosen language in use.
  m_setup->UseLocale(chosen);
  // Spanish may be asked for by its folder's number (1034) or its own (3082).
  if (chosen.Lcid() != requested.Lcid() && m_setup->GetLcid() != lcid) return false;
  // As at launch: the published values, the first bindings, the handlers'
  // defaults, the progress bar's.
  m_setup->PublishApplicationProperties();
  m_setup->InitializeBindings();
  m_setup->CreateStepHandlers();
  m_setup->GetAnimator().Publish();
  return true;
}

Ryx::String ScreenWalkMacSetup::FindLocalizedResource(const Ryx::String& name, const Ryx::String& extension) {
  return m_setup->FindLocalizedResource(name, extension);
}

wex::Value ScreenWalkMacSetup::ResolveBinding(const Ryx::String& name) {
  const std::optional<Ryx::String> value = m_setup->GetBindingValue(name);
  return value ? wex::Value(*value) : wex::Value();
}

std::optional<Ryx::String> ScreenWalkMacSetup::LookupLocalizedString(const Ryx::String& key) {
  return m_setup->LookupLocalizedString(key);
}

bool ScreenWalkMacSetup::IsRightToLeft() { return m_setup->GetLocale().IsRightToLeft(); }

void ScreenWalkMacSetup::LogInfo(const Ryx::String& line) {
  // Lines logged before SetLogSink are dropped.
  if (m_sink) m_sink(line);
}
