# Shows that RegleCoAwait.cmake holds: sound coroutine code passes, and each refused shape, added
# alone to a small tree, fails naming its file and line.
#   cmake -DDOSSIER=<scratch folder> -P RegleCoAwaitEssai.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
set(essai_rca "${CMAKE_CURRENT_LIST_DIR}/RegleCoAwait.cmake")
if(NOT DOSSIER)
  message(FATAL_ERROR "DOSSIER manquant")
endif()
set(racine "${DOSSIER}/arbre_co_await")

# Awaited into a local, awaited after the test, operators inside the awaited call's arguments or in
# a comment or a text, a range-for over a local, a for whose body awaits.
set(essai_sain [=[
QCoro::Task<> f(bool a, QString t) {
  const bool ok = co_await g();
  if (!ok || !a) co_return;
  if (a && ok) co_await h();
  while (a && !ok) co_await h();
  co_await k(a ? 1 : 2, t.isEmpty() || a);
  const auto d = co_await dialogueDate::choisir(a ? x : nullptr,
                                                a && ok);
  // if (!co_await g() || a) in a comment
  qInfo() << "co_await g() || a" << (a ? 'x' : '?');
  const Rows lignes = co_await lire();
  for (const Row& r : lignes) co_await ecrire(r);
  for (const Row& r : lignes) {
    const bool v = co_await vide();
    if (r.isEmpty() || v) continue;
  }
  auto l = [a]() -> QCoro::Task<> { if (a) co_await h(); };
  co_return;
}
]=])

function(essai_rca_verifier attendu_ok motif)
  regle_essai_verifier("${essai_rca}" ${attendu_ok} "${motif}" DEFINITIONS "RACINE=${racine}"
                       SAIN "Code sain refusé" FAUTIF "Forme refusée acceptée")
endfunction()

function(essai_rca_arbre_sain)
  file(REMOVE_RECURSE "${racine}")
  file(WRITE "${racine}/src/recus/sain.cpp" "${essai_sain}")
endfunction()

essai_rca_arbre_sain()
essai_rca_verifier(TRUE "")

# The sound file is kept in the tree, so a case also shows that it does not hide the bad line.
# Each case: its file # its text (\n between lines, ~ for a semicolon) # what the refusal names.
set(cas
    "src/a.cpp#\\n\\n  if (!co_await g() || !self) co_return~\\n#src/a.cpp:3: co_await dans"
    "src/a.cpp#  if (a && !(co_await g())) {}\\n#src/a.cpp:1: co_await dans"
    "src/a.cpp#  if (a &&\\n      co_await g()) {}\\n#src/a.cpp:2: co_await dans"
    "src/a.cpp#  if (co_await attendre(d) != QDialog::Accepted || !ok) co_return~\\n#src/a.cpp:1: co_await dans"
    "src/a.cpp#  const auto d = a ? co_await g() : co_await h()~\\n#src/a.cpp:1: co_await dans"
    "src/a.cpp#  const int n =\\n      a ? 1\\n        : co_await h()~\\n#src/a.cpp:3: co_await dans"
    "src/a.cpp#  x = co_await g() ? 1 : 2~\\n#src/a.cpp:1: co_await dans"
    "src/a.cpp#  if (a && f(*co_await db.database(), b)) {}\\n#src/a.cpp:1: co_await dans"
    "src/a.cpp#  for (const Row& r : co_await lire()) {}\\n#src/a.cpp:1: boucle"
    "src/a.cpp#\\n  for (const std::pair<int, int>& p :\\n       co_await lire()) {}\\n#src/a.cpp:3: boucle"
    "src/a.cpp#  for (const Row& r : (co_await appeler(x)).lignes) {}\\n#src/a.cpp:1: boucle")
regle_essai_cas(RACINE "${racine}" PREPARER essai_rca_arbre_sain VERIFIER essai_rca_verifier SEPARATEUR "#" CAS ${cas})
message(STATUS "Formes de co_await : le code sain passe, chaque forme refusée est nommée")
