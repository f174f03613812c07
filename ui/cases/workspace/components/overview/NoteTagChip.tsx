import { capitalise } from "@/cases/workspace/utils/notes";

const TAG_CLASSES: Record<string, string> = {
  strategy: "bg-accent-soft text-accent",
  coverage: "bg-purple-500/15 text-purple-700 dark:text-purple-300",
  discovery: "bg-teal-500/15 text-teal-800 dark:text-teal-300",
  settlement: "bg-amber-500/15 text-amber-800 dark:text-amber-300",
  alert: "bg-red-500/15 text-red-700 dark:text-red-300",
};

export function NoteTagChip({ tag }: { tag: string | null | undefined }) {
  if (!tag) return null;
  return (
    <span
      className={`rounded-full px-2 py-0.5 text-[11px] font-medium ${TAG_CLASSES[tag] ?? "bg-bg-hover text-ink-700"}`}
    >
      {capitalise(tag)}
    </span>
  );
}
