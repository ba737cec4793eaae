#pragma once

// Plugs the school into the shop at start-up: the fee lines of an invoice's context (the pupil's
// class, the fee's due, paid and balance) and the structure and fee list screens by name. Calling
// it again changes nothing.
void raccorderEcole();

// Plugs the parents' portal and the announcements desk (their own library) into the page registry.
void raccorderPortailParents();
