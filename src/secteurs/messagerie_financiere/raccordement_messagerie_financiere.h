#pragma once

// Plugs the financial-letter composer into the pages by name, for the firm settings' button.
// Calling it again changes nothing.
void raccorderMessagerieFinanciere();
