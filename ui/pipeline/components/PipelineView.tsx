import { DocumentRecoveryPanel } from "./recovery/DocumentRecoveryPanel";

/** The pipeline page. Its monitor and intake tabs are still to come; recovery works today. */
export function PipelineView() {
  return (
    <section
      aria-label="Pipeline"
      className="mx-auto flex w-full max-w-5xl flex-col gap-6 px-6 py-10"
    >
      <h1 className="font-display text-2xl font-semibold text-ink-900">Pipeline</h1>
      <DocumentRecoveryPanel />
    </section>
  );
}
