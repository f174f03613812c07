/** Plain panel that names a surface whose content is delivered separately. */
export function SurfacePlaceholder({ name }: { name: string }) {
  return (
    <section aria-label={name} className="mx-auto w-full max-w-5xl px-6 py-10">
      <div className="rounded-xl border border-paper-border bg-paper p-8">
        <h1 className="font-display text-2xl font-semibold text-ink-900">{name}</h1>
      </div>
    </section>
  );
}
