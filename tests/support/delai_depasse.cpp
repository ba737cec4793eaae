#include "support/delai_depasse.h"

#include <gtest/gtest.h>

#include "core/horloge.h"
#include "support/fixtures.h"

DelaiDepasse::DelaiDepasse(ServeurEssai& serveur, const QString& chemin, double facteur, Lachee lachee)
    : _serveur(serveur),
      _facteurAvant(horloge::facteurDelais()),
      _attendueAvant(horloge::reponseAttendueMs()),
      _lachee(lachee) {
  if (!chemin.isEmpty()) _serveur.setComportement(chemin, comportement());
  horloge::setFacteurDelais(facteur);
  horloge::setReponseAttendueMs(0);
}

DelaiDepasse::~DelaiDepasse() {
  // Back first: whatever the test does next meets the waits it had, never the shortened one.
  horloge::setFacteurDelais(_facteurAvant);
  horloge::setReponseAttendueMs(_attendueAvant);
  _serveur.lacherRetenue(_retenue);
  // The released answer goes to a client that gave up; what the test sends or reads next must not find
  // the stand-in still on it.
  EXPECT_TRUE(attendreQue([this] { return _serveur.retenuesEnCours() == 0; })) << "held answer never let go";
}

ComportementEssai DelaiDepasse::comportement(int fois) const {
  ComportementEssai c{.fois = fois, .retenue = _retenue};
  // Answered in the handler's place: a time-out tells the client nothing was done, and nothing is.
  if (_lachee == Lachee::SansEffet) {
    c.statut = 504;
    c.corps = QByteArrayLiteral("Délai dépassé");
  }
  return c;
}
