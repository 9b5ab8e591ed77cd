#pragma once

// The desktop's entry point of the due-inspection computation: rebuilds RevizeNeprovedene for
// every operator and centre up to today + 30 days (29 February always as the 28th) on the
// catalogue's connection, then rebinds the desktop's due list. Raises what the rebuild raises.
void Aktualizuj_revize_neprovedene();
