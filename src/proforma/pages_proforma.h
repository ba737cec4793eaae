#pragma once

// Registers the pro-forma screens in the page registry.
void enregistrerPagesProforma();
