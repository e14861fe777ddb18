// The names the JavaScript of web/api, web/node and their tests declares
// follow JavaScript's conventions: camelCase functions, methods,
// parameters, variables and fields, PascalCase classes and types, and
// UPPER_CASE only for constants (_ for a parameter not used). Reads the files with TypeScript's parser
// (the devDependency of web/api) and lists every name that does not.
//   node names_check.mjs   (typescript found from the working folder,
//                           as npm run check in web/api has it)
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const checkout = path.resolve(here, '..', '..');
const ts = createRequire(path.join(process.cwd(), 'package.json'))('typescript');

const camelCase = /^[a-z][a-zA-Z0-9]*$/;
const pascalCase = /^[A-Z][a-zA-Z0-9]*$/;
const upperCase = /^[A-Z][A-Z0-9]*(_[A-Z0-9]+)*$/;

function sources() {
  const list = (dir, test) => fs.readdirSync(path.join(checkout, dir))
    .filter(test).map((name) => path.join(checkout, dir, name));
  return [
    ...list('web/api', (name) => /\.(js|d\.ts)$/.test(name)),
    ...list('web/node', (name) => name.endsWith('.js')),
    ...list('web/node/bin', (name) => name.endsWith('.cjs')),
    ...list('tests/web', (name) => name.endsWith('.mjs')),
    ...list('tests/web/types', (name) => name.endsWith('.ts')),
  ];
}

// The form a declaration's name must have, or null where the name is not
// ours to choose (a property taken by destructuring keeps its source's).
function formOf(node) {
  const k = ts.SyntaxKind;
  switch (node.kind) {
    case k.ClassDeclaration:
    case k.InterfaceDeclaration:
    case k.TypeAliasDeclaration:
    case k.EnumDeclaration:
      return ['PascalCase', pascalCase];
    case k.FunctionDeclaration:
    case k.MethodDeclaration:
    case k.MethodSignature:
    case k.GetAccessor:
    case k.SetAccessor:
    case k.Parameter:
      // _ stands for a parameter that is not used.
      return node.name.text === '_' ? null : ['camelCase', camelCase];
    case k.PropertyDeclaration:
    case k.PropertySignature:
      return ['camelCase', camelCase];
    case k.BindingElement:
      return node.propertyName === undefined && node.parent.kind === k.ObjectBindingPattern
        ? null : ['camelCase', camelCase];
    case k.VariableDeclaration: {
      const isConst = (node.parent.flags & ts.NodeFlags.Const) !== 0;
      return isConst ? ['camelCase or UPPER_CASE', { test: (s) => camelCase.test(s) || upperCase.test(s) }]
        : ['camelCase', camelCase];
    }
    default:
      return null;
  }
}

const faults = [];
for (const file of sources()) {
  const text = fs.readFileSync(file, 'utf8');
  const kind = file.endsWith('.ts') ? ts.ScriptKind.TS : ts.ScriptKind.JS;
  const source = ts.createSourceFile(file, text, ts.ScriptTarget.Latest, true, kind);
  const visit = (node) => {
    const form = formOf(node);
    const name = node.name;
    if (form !== null && name !== undefined &&
        (ts.isIdentifier(name) || ts.isPrivateIdentifier(name))) {
      const bare = name.text.replace(/^#/, '');
      if (!form[1].test(bare)) {
        const { line, character } = source.getLineAndCharacterOfPosition(name.getStart(source));
        faults.push(`${path.relative(checkout, file)}:${line + 1}:${character + 1}: ${name.text} is not ${form[0]}`);
      }
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
}
if (faults.length > 0) {
  console.error(faults.join('\n'));
  process.exit(1);
}
console.log(`names: ${sources().length} files follow JavaScript's conventions`);
