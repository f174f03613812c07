/** A column of a report template. */
export interface ReportColumn {
  key: string;
  label: string;
  /** "link": the cell links to the row's case; other values are plain. */
  type?: string;
  required?: boolean;
  source_rule?: string;
  /** The value is AI-extracted and needs attorney confirmation. */
  requires_confirmation?: boolean;
}

export interface ReportTemplate {
  id: string;
  title: string;
  description?: string;
  scope?: string;
  columns: ReportColumn[];
  runnable: boolean;
  source_summary?: string | null;
}

export interface Provenance {
  source_kind: string;
  note?: string | null;
  as_of?: string | null;
}

export interface ReportCell {
  display?: string;
  missing?: boolean;
  confidence?: number | null;
  provenance?: Provenance | null;
}

export interface ReportRow {
  row_id: string;
  primary_ref?: { kind: string; id: number | string } | null;
  cells: Record<string, ReportCell | undefined>;
}

export interface ChartSeries {
  key: string;
  label: string;
}

export interface ReportChart {
  id: string;
  title: string;
  kind: "bar" | "stacked_bar";
  series: ChartSeries[];
  data: { label: string; values: Record<string, number> }[];
}

export interface ReportRun {
  run_id?: string;
  template_id?: string;
  status: string;
  generated_at: string;
  generated_by?: string | null;
  warnings?: string[];
  rows: ReportRow[];
  charts?: ReportChart[];
}
