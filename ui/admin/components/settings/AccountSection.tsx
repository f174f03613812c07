import { useState } from "react";
import { Check } from "lucide-react";
import { useIdentity } from "@/core/identity/identityContext";
import { PALETTE } from "@/core/palette/palette";
import { UserAvatar } from "@/core/palette/UserAvatar";
import type { MeRecord } from "@/core/session/me";
import { signOut } from "@/core/session/signOut";
import { useSetMyColor } from "@/admin/api/myColor";
import {
  accountTiles,
  colorSentence,
  displayEmail,
  displayName,
  nextColor,
} from "@/admin/utils/account";
import { BUTTON, Section } from "../console/Section";
import { messageOf } from "@/admin/utils/messageOf";

/** The user's identity, access level, sign-in methods, sign-out and signing colour. */
export function AccountSection({ me }: { me: MeRecord | null }) {
  const identity = useIdentity();
  const name = displayName(me, identity.user);
  const email = displayEmail(me, identity.user);
  // The colour shown: the last saved choice of this page, else the me record's.
  const [chosen, setChosen] = useState<{ color: string | null } | null>(null);
  const color = chosen ? chosen.color : (me?.color ?? null);
  const save = useSetMyColor();

  const pick = (slug: string) => {
    if (save.isPending) return;
    const next = nextColor(color, slug);
    save.mutate(next, { onSuccess: () => setChosen({ color: next }) });
  };

  return (
    <Section title="Your account">
      <div className="flex flex-wrap items-center gap-4">
        <UserAvatar name={name} email={email} color={color} size="lg" />
        <div className="min-w-0 flex-1">
          <p className="truncate text-base font-semibold text-ink-900">{name}</p>
          {email ? <p className="truncate text-sm text-ink-600">{email}</p> : null}
        </div>
        <button type="button" className={BUTTON} onClick={() => void signOut(identity.logout)}>
          Sign out
        </button>
      </div>
      <dl className="grid gap-3 sm:grid-cols-3">
        {accountTiles(me, identity.user?.sub).map(([label, value]) => (
          <div key={label} className="rounded-lg bg-bg px-3 py-2">
            <dt className="text-xs font-medium uppercase tracking-wide text-ink-500">{label}</dt>
            <dd className="text-sm font-semibold text-ink-900">{value}</dd>
          </div>
        ))}
      </dl>
      <div className="flex flex-col gap-2">
        <h3 className="text-sm font-semibold text-ink-900">Your color</h3>
        <p className="text-sm text-ink-700">{colorSentence(color)}</p>
        <div role="radiogroup" aria-label="Your color" className="flex flex-wrap gap-2">
          {PALETTE.map((swatch) => {
            const checked = swatch.slug === color;
            return (
              <button
                key={swatch.slug}
                type="button"
                role="radio"
                aria-checked={checked}
                aria-label={swatch.name}
                title={swatch.name}
                disabled={save.isPending}
                onClick={() => pick(swatch.slug)}
                className={`inline-flex h-8 w-8 items-center justify-center rounded-full text-white disabled:opacity-60 ${
                  checked ? "ring-2 ring-ink-900 ring-offset-2 ring-offset-paper" : ""
                }`}
                style={{ backgroundColor: swatch.hex }}
              >
                {checked ? <Check aria-hidden className="h-4 w-4" /> : null}
              </button>
            );
          })}
        </div>
        {save.isError ? (
          <p role="alert" className="text-sm text-denied">
            {messageOf(save.error)}
          </p>
        ) : null}
      </div>
    </Section>
  );
}
