#pragma once

// The desktop's entry point of the due-inspection computation: rebuilds RevizeNeprovedene for
// every operator and centre up to today + 30 days (29 February always as the 28th) on the
// catalogue's connection and leaves the desktop's due list unbound, for the desktop to bind
// again with one read. Raises what the rebuild raises.
void Aktualizuj_revize_neprovedene();

// Gives the desktop its rebuild and the reader of its due list's blocks.
void installDesktopDueList();
