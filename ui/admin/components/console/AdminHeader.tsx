/** The console's header: what it governs, and four fact tiles. */
export function AdminHeader({ firmCount, email }: { firmCount: number | null; email: string }) {
  const tiles: [string, string][] = [
    ["Defense Firms", firmCount === null ? "—" : firmCount.toLocaleString("en-US")],
    ["Admin Account", email],
    ["Console Version", "v8.7"],
    ["Security Scope", "Governed Role"],
  ];
  return (
    <header className="flex flex-col gap-4 rounded-xl border border-paper-border bg-paper p-6">
      <div className="flex flex-wrap items-center gap-2">
        <span className="rounded-full bg-ink-900 px-2.5 py-0.5 text-xs font-semibold text-ink-fill-foreground">
          Tarsel Re
        </span>
        <span className="text-sm text-ink-600">Merid Administration Portal</span>
      </div>
      <div>
        <h1 className="font-display text-2xl font-semibold text-ink-900">
          System Operations & Governance
        </h1>
        <p className="mt-1 text-sm text-ink-600">
          Manage defense firm memberships, user entitlements, API credentials, and intelligence silo
          infrastructure.
        </p>
      </div>
      <dl className="grid grid-cols-2 gap-3 sm:grid-cols-4">
        {tiles.map(([label, value]) => (
          <div key={label} className="rounded-lg border border-paper-border bg-bg-muted p-3">
            <dt className="text-xs text-ink-500">{label}</dt>
            <dd className="mt-0.5 truncate text-sm font-semibold text-ink-900" title={value}>
              {value}
            </dd>
          </div>
        ))}
      </dl>
    </header>
  );
}
