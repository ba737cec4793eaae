#pragma once

// Registers the loyalty screens by name.
void enregistrerPagesFidelite();
