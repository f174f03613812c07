import { useMe } from "@/core/session/me";
import { isEntitled } from "../utils/account";
import { AccountSection } from "./settings/AccountSection";
import { AppearanceSection } from "./settings/AppearanceSection";
import { DesktopOffer } from "./settings/DesktopOffer";
import { IntegrationGuide } from "./settings/IntegrationGuide";
import { LocalAgentSection } from "./settings/LocalAgentSection";
import { ModelKeysSection } from "./settings/ModelKeysSection";

/** The account settings page at /settings, open to every role. */
export function SettingsView() {
  const { me } = useMe();
  const entitled = isEntitled(me);
  return (
    <div className="mx-auto flex w-full max-w-5xl flex-col gap-6 px-6 py-10">
      <header className="flex flex-col gap-1">
        <h1
          aria-label="Account settings"
          className="font-display text-2xl font-semibold text-ink-900"
        >
          Settings
        </h1>
        <p className="text-sm text-ink-600">
          Manage your Merid account, workspace appearance, and model connections.
        </p>
      </header>
      <AccountSection me={me} />
      <LocalAgentSection />
      {entitled ? <AppearanceSection /> : null}
      {entitled ? <ModelKeysSection /> : null}
      <DesktopOffer />
      <IntegrationGuide />
    </div>
  );
}
