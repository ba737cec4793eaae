#pragma once

// Registers the expense screens in the page registry.
void enregistrerPagesDepenses();
