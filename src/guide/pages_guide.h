#pragma once

// The guide's pages in the page registry: "GuideMeruva" (argument "secteur"), "PageCategorieMeruva"
// and "_ToutesCategoriesMeruva".
void enregistrerPagesGuide();
