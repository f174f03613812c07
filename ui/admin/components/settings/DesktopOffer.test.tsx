import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Toaster } from "sonner";
import { describe, expect, it } from "vitest";
import { DesktopOffer } from "./DesktopOffer";

const MAC_UA = "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/537.36";
const WIN_UA = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36";

function renderOffer(installers: { mac: string; windows: string }, userAgent = MAC_UA) {
  return render(
    <>
      <Toaster />
      <DesktopOffer installers={installers} userAgent={userAgent} />
    </>,
  );
}

describe("DesktopOffer", () => {
  it("keeps a platform's button disabled without an installer and announces nothing", async () => {
    renderOffer({ mac: "", windows: "" });
    const mac = screen.getByRole("button", { name: /Download for Mac/ });
    const pc = screen.getByRole("button", { name: /Download for PC/ });
    expect(mac).toBeDisabled();
    expect(pc).toBeDisabled();
    await userEvent.click(mac);
    expect(screen.queryByText(/Preparing Merid Desktop Installer/)).toBeNull();
  });

  it("downloads a configured installer and says so", async () => {
    renderOffer({ mac: "", windows: "https://downloads.example/merid-setup.exe" }, WIN_UA);
    const pc = screen.getByRole("link", { name: "Download for PC (.exe)" });
    expect(pc).toHaveAttribute("href", "https://downloads.example/merid-setup.exe");
    expect(pc).toHaveAttribute("download");
    expect(screen.getByRole("button", { name: /Download for Mac/ })).toBeDisabled();
    pc.addEventListener("click", (event) => event.preventDefault());
    await userEvent.click(pc);
    expect(await screen.findByText("Preparing Merid Desktop Installer for WINDOWS…")).toBeVisible();
    expect(
      screen.getByText("The native application bundle (.dmg / .exe) is downloading."),
    ).toBeVisible();
  });

  it.each([
    [MAC_UA, /Download for Mac/],
    [WIN_UA, /Download for PC/],
  ])("emphasises the platform of %s", (userAgent, emphasised) => {
    renderOffer({ mac: "https://d/m.dmg", windows: "https://d/w.exe" }, userAgent);
    expect(screen.getByRole("link", { name: emphasised })).toHaveClass("bg-ink-900");
    expect(
      screen.getAllByRole("link").filter((a) => a.classList.contains("bg-ink-900")),
    ).toHaveLength(1);
  });
});
