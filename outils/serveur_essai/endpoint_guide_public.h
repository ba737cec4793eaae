#pragma once

class QString;
class ServeurEssai;

// How the stand-in help server answers one kind of request, for tests and trials:
//   "contenu": "lecons" (default, the fixture), "vide", "404", "500", "illisible", "attente" (the next
//              request hangs until the server stops)
//   "repondre": "normal" (default), "500"
//   "support": "numero" (default), "sans_numero", "refus", "refus_vide", "passerelle"
void modeGuideEssai(ServeurEssai& serveur, const QString& requete, const QString& mode);
