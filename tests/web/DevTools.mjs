// A headless browser driven over the DevTools protocol on a pipe (--remote-debugging-pipe): no
// port, no package. Messages are JSON, each ended by a NUL byte; fd 3 carries ours to the
// browser, fd 4 its answers and events to us.
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

export class Browser {
  // `executable`: the browser's path. Resolves once the browser answers.
  static async Launch(executable) {
    const profile = mkdtempSync(join(tmpdir(), 'flarwick-browser-'));
    const child = spawn(executable, [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--remote-debugging-pipe', `--user-data-dir=${profile}`, '--window-size=800,640',
      'about:blank',
    ], {stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe']});
    const browser = new Browser(child, profile);
    await browser.Send('Browser.getVersion');
    return browser;
  }

  constructor(child, profile) {
    this.child_ = child;
    this.profile_ = profile;
    this.nextId_ = 1;
    this.waiting_ = new Map();
    this.exited_ = new Promise(resolve => child.on('exit', resolve));
    let pending = Buffer.alloc(0);
    child.stdio[4].on('data', chunk => {
      pending = Buffer.concat([pending, chunk]);
      for (let end; (end = pending.indexOf(0)) >= 0; pending = pending.subarray(end + 1))
        this.Receive(JSON.parse(pending.subarray(0, end).toString()));
    });
    child.on('exit', () => {
      for (const {reject} of this.waiting_.values()) reject(new Error('the browser exited'));
    });
  }

  Receive(message) {
    if (message.method === 'Runtime.consoleAPICalled')
      console.log(`  page: ${message.params.args.map(a => a.value ?? a.description).join(' ')}`);
    if (message.method === 'Runtime.exceptionThrown')
      console.log(`  page: ${message.params.exceptionDetails.exception?.description}`);
    const waiter = this.waiting_.get(message.id);
    if (!waiter) return;  // an event
    this.waiting_.delete(message.id);
    if (message.error) waiter.reject(new Error(JSON.stringify(message.error)));
    else waiter.resolve(message.result);
  }

  // Sends a command (to a page's session when given); resolves to its result.
  Send(method, params = {}, sessionId = undefined) {
    const id = this.nextId_++;
    this.child_.stdio[3].write(JSON.stringify({id, method, params, sessionId}) + '\0');
    return new Promise((resolve, reject) => this.waiting_.set(id, {resolve, reject}));
  }

  // Opens `url` in a new page; resolves to the page.
  async Open(url) {
    const {targetId} = await this.Send('Target.createTarget', {url});
    const {sessionId} = await this.Send('Target.attachToTarget', {targetId, flatten: true});
    // The page's console and uncaught errors are shown among the test's output.
    await this.Send('Runtime.enable', {}, sessionId);
    return new Page(this, sessionId);
  }

  // Asks the browser to quit, so that it has written its profile before the profile goes.
  async Close() {
    await this.Send('Browser.close').catch(() => this.child_.kill());
    await this.exited_;
    rmSync(this.profile_, {recursive: true, force: true, maxRetries: 5, retryDelay: 200});
  }
}

export class Page {
  constructor(browser, sessionId) {
    this.browser_ = browser;
    this.sessionId_ = sessionId;
  }

  // The value of a script expression in the page (awaited when it is a promise).
  async Evaluate(expression) {
    const {result, exceptionDetails} = await this.browser_.Send(
        'Runtime.evaluate', {expression, returnByValue: true, awaitPromise: true}, this.sessionId_);
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
    return result.value;
  }

  // Resolves to the expression's value once it is truthy; throws after `timeoutMs`.
  async WaitFor(expression, timeoutMs) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const value = await this.Evaluate(expression);
      if (value) return value;
      if (Date.now() > until) throw new Error(`timed out after ${timeoutMs} ms waiting for ${expression}`);
      await new Promise(resolve => setTimeout(resolve, 100));
    }
  }

  // A PNG of what the page shows.
  async Screenshot() {
    const {data} = await this.browser_.Send('Page.captureScreenshot', {format: 'png'}, this.sessionId_);
    return Buffer.from(data, 'base64');
  }
}
