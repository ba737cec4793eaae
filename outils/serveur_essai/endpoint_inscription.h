#pragma once

#include <QString>
#include <optional>

class ServeurEssai;

// Settings and look-ups of the stand-in's sign-up, for tests and the local trial.
namespace inscription_essai {
// Whether a sign-up waits for a six-digit code (off at first), and the server's timings.
void exigerCode(ServeurEssai& serveur, bool exiger, int delaiRenvoiS = 60, int expireMinutes = 15);
// The code the stand-in generated last for the sign-up of this e-mail.
std::optional<QString> codeEnAttente(ServeurEssai& serveur, const QString& email);
}  // namespace inscription_essai
