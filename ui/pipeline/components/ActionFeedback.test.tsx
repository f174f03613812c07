import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { ActionFeedback } from "./ActionFeedback";

describe("ActionFeedback", () => {
  it("shows nothing without an outcome", () => {
    const { container } = render(<ActionFeedback feedback={null} />);
    expect(container).toBeEmptyDOMElement();
  });

  it("shows a success as a status line with no disclosure", () => {
    render(<ActionFeedback feedback={{ kind: "ok", text: "Intake #4 rejected.", detail: "x" }} />);
    expect(screen.getByRole("status")).toHaveTextContent("Intake #4 rejected.");
    expect(screen.queryByText("Technical details")).toBeNull();
  });

  it("keeps a failure's detail verbatim, line breaks included, behind the disclosure", async () => {
    const detail = "intake #1: Reject error: 500\nintake #3: timed out";
    render(
      <ActionFeedback feedback={{ kind: "err", text: "Rejected 1 of 3 — 2 failed.", detail }} />,
    );
    const alert = screen.getByRole("alert");
    expect(alert).toHaveTextContent("Rejected 1 of 3 — 2 failed.");
    await userEvent.click(screen.getByText("Technical details"));
    expect(alert.querySelector("pre")?.textContent).toBe(detail);
  });

  it("shows a failure without detail with no disclosure", () => {
    render(<ActionFeedback feedback={{ kind: "err", text: "Reject failed." }} />);
    expect(screen.getByRole("alert")).toHaveTextContent("Reject failed.");
    expect(screen.queryByText("Technical details")).toBeNull();
  });
});
