import { screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { saveSession } from "@/core/session/sessionStore";
import { meRecord, signedInBackend, storedSession } from "@/test/backend";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import { useExhibitBasket } from "./basketStore";
import { ExhibitToggle } from "./ExhibitToggle";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => {
  saveSession(storedSession());
  useExhibitBasket.setState({ baskets: {}, jobs: {} });
});
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

describe("ExhibitToggle", () => {
  it("toggles the document in the case's basket without opening the row beneath", async () => {
    server.use(...signedInBackend(meRecord({ role: "attorney" })));
    const openRow = vi.fn();
    const user = userEvent.setup();
    renderWithQuery(
      <div onClick={openRow}>
        <ExhibitToggle caseId={5} documentId={31} />
      </div>,
    );
    const add = await screen.findByRole("button", { name: "Add to exhibits" });
    expect(add).toHaveAttribute("aria-pressed", "false");
    await user.click(add);
    const remove = screen.getByRole("button", { name: "Remove from exhibits" });
    expect(remove).toHaveAttribute("aria-pressed", "true");
    expect(remove).toHaveAttribute("title", "Remove from exhibits");
    expect(useExhibitBasket.getState().baskets["5"]).toEqual([31]);
    await user.click(remove);
    expect(useExhibitBasket.getState().baskets["5"]).toEqual([]);
    expect(openRow).not.toHaveBeenCalled();
  });

  it.each([
    ["a viewer", "viewer", 31],
    ["a document without an id", "attorney", null],
  ] as const)("is not shown for %s", async (_label, role, documentId) => {
    server.use(...signedInBackend(meRecord({ role })));
    const { client } = renderWithQuery(<ExhibitToggle caseId={5} documentId={documentId} />);
    await vi.waitFor(() => expect(client.isFetching()).toBe(0));
    expect(screen.queryByRole("button")).not.toBeInTheDocument();
  });
});
