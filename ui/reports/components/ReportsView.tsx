import { useState } from "react";
import { ROLE_GROUPS } from "@/core/roles";
import { useMe } from "@/core/session/me";
import { useReports } from "../api/listReports";
import "../reports.css";
import { Catalogue } from "./Catalogue";
import { RunView } from "./RunView";
import { TemplatePanel } from "./TemplatePanel";
import { useReportRun } from "./useReportRun";

/** The reports page: the catalogue, the selected template, and its run. */
export function ReportsView() {
  const reports = useReports();
  const { me } = useMe();
  const [picked, setPicked] = useState<string | null>(null);
  const runner = useReportRun();

  if (reports.isPending) {
    return (
      <p role="status" className="px-6 py-10 text-sm text-ink-600">
        Loading reports…
      </p>
    );
  }
  if (reports.isError) {
    return (
      <p role="alert" className="px-6 py-10 text-sm text-denied">
        {reports.error.message || "Could not load reports"}
      </p>
    );
  }

  const templates = reports.data;
  const selectedId = picked ?? templates[0]?.id ?? null;
  const template = templates.find((t) => t.id === selectedId) ?? null;
  const linkCases = (ROLE_GROUPS.cases as readonly string[]).includes(me?.role ?? "");

  const select = (id: string) => {
    setPicked(id);
    runner.reset();
  };

  return (
    <section aria-label="Reports" className="reports-view flex w-full gap-6 px-6 py-6">
      <aside className="w-72 shrink-0">
        <Catalogue templates={templates} selectedId={selectedId} onSelect={select} />
      </aside>
      <div className="report-main min-w-0 flex-1 rounded-xl border border-paper-border bg-paper p-6">
        {!template ? (
          <p className="text-sm text-ink-600">Select a report.</p>
        ) : runner.run ? (
          <RunView template={template} run={runner.run} linkCases={linkCases} />
        ) : (
          <TemplatePanel
            template={template}
            running={runner.running}
            error={runner.error}
            onRun={() => {
              if (template.runnable && !runner.running) runner.start(template.id);
            }}
          />
        )}
      </div>
    </section>
  );
}
