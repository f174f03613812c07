import { MODEL_PROVIDERS, useModelKeyStatus } from "@/admin/api/modelKeys";
import { Section } from "../console/Section";
import { ModelKeyCard } from "./ModelKeyCard";
import { messageOf } from "@/admin/utils/messageOf";

/** The user's own chat-model provider keys, one card per provider. */
export function ModelKeysSection() {
  const status = useModelKeyStatus();
  return (
    <Section title="Chat Model Keys">
      {status.isPending ? (
        <p role="status" className="text-sm text-ink-500">
          Loading...
        </p>
      ) : status.isError ? (
        <p
          role="alert"
          className="rounded-md border border-denied bg-denied-faint px-3 py-2 text-sm text-denied"
        >
          {messageOf(status.error)}
        </p>
      ) : (
        <div className="grid gap-3 md:grid-cols-2">
          {MODEL_PROVIDERS.map((provider) => (
            <ModelKeyCard key={provider.id} provider={provider} status={status.data[provider.id]} />
          ))}
        </div>
      )}
    </Section>
  );
}
