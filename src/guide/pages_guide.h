#pragma once

// The guide's pages in the page registry: "GuideMeruva" (argument "secteur"), "PageCategorieMeruva"
// and "_ToutesCategoriesMeruva", and the lesson "_LeconMeruva" ("lecon", "lecons", "chapitre",
// "recherche", "nomCategorie"), and the embedded page "_VueWeb" ("url").
void enregistrerPagesGuide();
// The maker's contact screens: "DemandeAssistanceScreen", "ContactPage", "NotreEquipeScreen".
void enregistrerPagesContact();
