import { describe, expect, it } from "vitest";
import { captionDisplay } from "./captionDisplay";

describe("captionDisplay", () => {
  it.each([
    ["", "Unknown"],
    [null, "Unknown"],
    [undefined, "Unknown"],
    ["SMITH V. JONES LLC", "Smith v. Jones LLC"],
    ["SMITH v. Acme Corp", "Smith v. Acme Corp"],
    ["ACME INC VS. BUILDCO CORP", "Acme Inc. vs. Buildco Corp."],
    ["ACME INC. V. BUILDCO CORP.", "Acme Inc. v. Buildco Corp."],
    ["O'BRIEN-WALSH V. CITY OF NEW YORK", "O'brien-Walsh v. City Of New York"],
    ["Smith v. Jones", "Smith v. Jones"],
    ["Garcia v. 425 PARK AVE LLC", "Garcia v. 425 PARK AVE LLC"],
    ["MARTINEZ v. the port authority of new york", "Martinez v. the port authority of new york"],
    ["LLCS OF NEW YORK", "Llcs Of New York"],
    ["v. SMITH", "v. Smith"],
    [" v. SMITH", " v. Smith"],
    ["MACY'S INC", "Macy's Inc."],
    ["12345", "12345"],
    ["ÉLODIE PÉREZ V. ÇA LLC", "Élodie Pérez v. Ça LLC"],
  ])("%j → %j", (input, expected) => {
    expect(captionDisplay(input)).toBe(expected);
  });
});
