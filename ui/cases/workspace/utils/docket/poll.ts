/** When the docket is followed, how fast, and what the refresh button does. */

import { hasActiveEntry } from "./entries";
import type { AcquisitionNotice, DocketRefresh, DocketResponse, RefreshAnswer } from "./types";

export const DOCKET_FIRST_READ_MS = 1000;
export const DOCKET_FAST_BASE_MS = 3500;
export const DOCKET_NORMAL_BASE_MS = 5000;

export function refreshInFlight(docket: DocketResponse | null | undefined): boolean {
  const status = docket?.refresh?.status;
  return status === "queued" || status === "refreshing";
}

export interface DocketPollMode {
  active: boolean;
  fast: boolean;
}

/** Followed while a refresh, an entry's workflow or a started acquisition is under way. */
export function docketPollMode(
  docket: DocketResponse | null | undefined,
  notice: AcquisitionNotice | null,
): DocketPollMode {
  const fast = hasActiveEntry(docket) || notice?.status === "working";
  return { active: fast || refreshInFlight(docket), fast };
}

export function docketPollBase(fast: boolean): number {
  return fast ? DOCKET_FAST_BASE_MS : DOCKET_NORMAL_BASE_MS;
}

/** A press always reconnects the poll; a new refresh is sent only when none is under way. */
export function refreshPress(
  docket: DocketResponse | null | undefined,
  loading: boolean,
): { restart: true; send: boolean } {
  return { restart: true, send: !loading && !refreshInFlight(docket) };
}

/** The shown refresh after the service accepted one: its answer's, else the last one, queued. */
export function refreshAfterAnswer(
  previous: DocketRefresh | null | undefined,
  answer: RefreshAnswer | null | undefined,
): DocketRefresh {
  const given = answer?.refresh;
  if (given && typeof given === "object") return { ...given, status: given.status || "queued" };
  return { ...(previous ?? {}), status: "queued" };
}

export type RefreshButtonState = { busy: boolean; text: string; disabled: boolean };

export function refreshButton(
  docket: DocketResponse | null | undefined,
  { loading, halted }: { loading: boolean; halted: boolean },
): RefreshButtonState {
  const busy = loading || refreshInFlight(docket);
  const text = !busy && docket?.refresh?.status === "failed" ? "Retry refresh" : "Refresh metadata";
  return { busy, text, disabled: busy && !halted };
}

export interface RefreshBox {
  spinning: boolean;
  heading: string;
  body: string;
}

/** The refresh box, when the docket carries a refresh or the last press failed. */
export function refreshBox(
  refresh: DocketRefresh | null | undefined,
  refreshError: string | null,
): RefreshBox | null {
  if (!refresh && !refreshError) return null;
  const status = refresh?.status;
  const heading =
    status === "failed" || refreshError
      ? "Metadata refresh needs attention"
      : status === "complete"
        ? "Docket metadata is current"
        : "Refreshing docket metadata";
  return {
    spinning: status === "queued" || status === "refreshing",
    heading,
    body:
      refreshError ||
      refresh?.error ||
      refresh?.progress_message ||
      "The durable workflow is continuing in the background.",
  };
}
